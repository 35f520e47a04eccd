#pragma once
// Registers AudioSource and AudioListener with the reflection registry.

namespace ih {

void registerAudioTypes();

}  // namespace ih
