#include "scene/main/viewport.h"

#include "scene/main/window.h"

Window *Viewport::get_base_window() const {
	for (const Node *n = this; n; n = n->get_parent()) {
		if (const Window *window = Object::cast_to<Window>(n)) {
			return const_cast<Window *>(window);
		}
	}
	return nullptr;
}

void Viewport::set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, int p_subdiv) {
	ERR_FAIL_INDEX(p_quadrant, 4);
	positional_shadow_atlas_quadrant_subdiv[p_quadrant] = p_subdiv;
}

int Viewport::get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const {
	ERR_FAIL_INDEX_V(p_quadrant, 4, 0);
	return positional_shadow_atlas_quadrant_subdiv[p_quadrant];
}
