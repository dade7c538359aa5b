#include "Game/LevelData/LevelHashEntry.h"

#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
} // namespace Brenvik
