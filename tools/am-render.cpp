#include <cstdio>
int main() { std::fprintf(stderr, "am-render: not built yet\n"); return 2; }
