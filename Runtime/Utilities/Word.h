#pragma once
// The engine's text utilities in one include: comparison and search, number reading and
// printing, placeholder and byte-size formatting, concatenation, splitting, trimming, replacing.
#include "Runtime/Utilities/FormatBytes.h"
#include "Runtime/Utilities/FormatIndexed.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/WordCompare.h"
#include "Runtime/Utilities/WordConcat.h"
#include "Runtime/Utilities/WordNumbers.h"
#include "Runtime/Utilities/WordReplace.h"
#include "Runtime/Utilities/WordSplit.h"
