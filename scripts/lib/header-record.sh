# shellcheck shell=bash
# Sourced by scripts/test: the header check over a build folder, and the record it leaves there of a
# clean tree that passed (Tools/HeaderCheck/checked_record.py). Neither touches a tracked file:
# scripts/record-header-check moves the repository's record forward from the build folder's.

# check_headers_of_build <build folder>: every header and source compiled on its own, the sources the
# build compiles alone left to it; on a clean tree that passes, the record of HEAD waits in
# <build folder>/checked-commits.unconfirmed until the build has compiled those sources.
check_headers_of_build() {
    rm -f "$1/checked-commits.txt" "$1/checked-commits.unconfirmed"
    /usr/bin/python3 Tools/HeaderCheck/check_headers.py --build "$1" --record-to "$1/checked-commits.unconfirmed"
}

# confirm_header_record <build folder>: after the build passed, the waiting record holds; it becomes
# <build folder>/checked-commits.txt, what scripts/record-header-check reads.
confirm_header_record() {
    if [ -f "$1/checked-commits.unconfirmed" ]; then
        mv "$1/checked-commits.unconfirmed" "$1/checked-commits.txt"
        echo "header check: $(git rev-parse --short HEAD) passed; scripts/record-header-check $1 records it for new clones"
    fi
}
