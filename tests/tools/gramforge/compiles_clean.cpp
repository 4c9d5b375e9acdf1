// The generated modules of the test grammar, for a compile with every warning an error.
#include "fixture/forge/all.h"

int main() {
    return fixture::forge::language_forge->parseCode("a;", "")->parseTree == nullptr;
}
