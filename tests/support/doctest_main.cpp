// The main of the core's test programs: doctest's own, which runs every test case
// and takes doctest's options (--test-case=NAME, --success, --help).
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
