#include "generator/Regions.h"

const char* RegionName(RegionKind kind)
{
    switch (kind) {
    case RegionKind::CreateFileTable:
        return "create-file table";
    case RegionKind::IpEnum:
        return "EM_IP enumeration";
    case RegionKind::Prototypes:
        break;
    }
    return "create-file prototypes";
}
