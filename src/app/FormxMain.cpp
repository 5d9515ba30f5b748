#include "app/FormxMain.h"
