#pragma once
// Precompiled once for every test program and fixture: the Qt headers the libraries share
// and the test framework.
#include "../src/platform/pch.h"
#include <gtest/gtest.h>
