// Fuzz target: the particle definition reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/particles/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::ParticleSystem::Definition def;
    eng::ParticleSystem::parseDefinition(bytes, def);
    return 0;
}
