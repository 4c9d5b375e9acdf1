// Must not compile: an OS parameter needs one text per system.
#include "kellorn/util/os.h"

genOSParam(bad, ".a", ".b", ".c");
