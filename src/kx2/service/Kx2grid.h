#pragma once
// The KX2 windows' name for the owner-drawn grid that both families share.
#include "service/Ownergrid.h"

class TKX2Grid : public TOwnerGrid {
public:
    using TOwnerGrid::TOwnerGrid;
};
