#include "support/pc_fixture.h"
