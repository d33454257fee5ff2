#include "engine/core/Engine.h"
int main() { engine::Engine::StepFrames(10); return 0; }
