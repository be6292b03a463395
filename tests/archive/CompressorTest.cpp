#include "ArchiveTestUtil.h"
