#pragma once
// The KX2 windows use the owner-drawn grid shared by both families under their name.
#include "service/Ownergrid.h"

using TKX2Grid = TOwnerGrid;
