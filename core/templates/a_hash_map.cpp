// The three shared instances of AHashMap, built once for the whole program: names to indices for
// bone and parameter tables, and names to names for animation libraries.

#include "core/templates/a_hash_map.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"

template class AHashMap<String, int>;
template class AHashMap<StringName, StringName>;
template class AHashMap<StringName, int>;
