// The check above reads the JSON library's include guard; this source fails
// when a new version of the library names it differently.
#include <nlohmann/json.hpp>

#ifndef INCLUDE_NLOHMANN_JSON_HPP_
#error "<nlohmann/json.hpp> no longer defines INCLUDE_NLOHMANN_JSON_HPP_: update tests/headers"
#endif
