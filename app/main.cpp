// Quillora, a label designer for the printed pieces of a CD or DVD.
#include "workspace/main/program.h"

int main(int argc, char** argv) { return RunQuillora(argc, argv); }
