#pragma once
// The designer check behind `ironhorse --validate [SCENE...]`: loads each scene file
// without running it and reports, one line each, every error a level designer can
// make that the loader alone would not stop at:
//   - values that do not load: unknown components and fields, wrong types, references
//     that resolve to nothing, unknown assets (all of them, not just the first);
//   - designer arrays shorter than their FieldInfo::minLength, or shorter than the
//     array their FieldInfo::parallelTo names;
//   - button and slider bindings (records with "target", "component" and "method")
//     that name a component or method that is not there, or pass another kind of
//     argument than the method takes;
//   - tags in a component type's tagsLookedUp that no object of the scene carries.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace ih {

/// Checks `sceneNames` (all scenes of the build order when empty) under assetsDir.
/// Prints one line per finding to `out`; returns 0 when clean, 1 with findings.
int runValidator(const std::vector<std::string>& sceneNames, const std::filesystem::path& assetsDir,
                 std::ostream& out);

/// The findings for objects already loaded (roots of one scene, out of the world);
/// `file` labels the lines. Used by runValidator and by tests.
std::vector<std::string> validateObjects(const std::vector<SceneObject*>& roots,
                                         const std::string& file);

}  // namespace ih
