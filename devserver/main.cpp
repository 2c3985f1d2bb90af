#include <cstdio>
int main() { std::puts("corvina-devserver: not built yet"); return 1; }
