#pragma once

// PackedScene: a saved node tree that can be instantiated any number of times; SceneState: the
// description of one such tree that an instanced node keeps.
//
// This is the part the scene tree and the nodes call: instantiating a scene into a new node tree
// (null when nothing can be built) and the edit states it is asked with. Reading, writing and
// building the node tree from a scene's description build on it.

#include "core/io/resource.h"

class Node;

class SceneState : public RefCounted {
	OVCLASS(SceneState, RefCounted);
};

class PackedScene : public Resource {
	OVCLASS(PackedScene, Resource);

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	// The root of a new instance of the scene, or null; nothing is stored to build from yet.
	virtual Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const { return nullptr; }
};

VARIANT_ENUM_CAST(PackedScene::GenEditState);
