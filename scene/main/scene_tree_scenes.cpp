// The scene tree's current scene and its changes, the deletion queue, one-shot timers and tweens.
//
// A scene change takes the old scene out of the tree at once and swaps the new one in at the next
// process step. Queued objects are held by id, so an object freed by other means (or queued twice)
// costs one failed lookup. Timers and tweens sit in linked lists so that one can be dropped while the
// walk goes on; elements appended during a walk wait for the next one.

#include "scene/main/scene_tree.h"

#include "core/config/engine.h"
#include "core/io/resource_loader.h"
#include "core/os/thread.h"
#include "scene/animation/tween.h"
#include "scene/main/node.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "scene/scene_string_names.h"

/* SceneTreeTimer. */

void SceneTreeTimer::release_connections() {
	List<Connection> signal_connections;
	get_all_signal_connections(&signal_connections);
	for (const Connection &connection : signal_connections) {
		disconnect(connection.signal.get_name(), connection.callable);
	}
}

void SceneTreeTimer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_time_left", "time"), &SceneTreeTimer::set_time_left);
	ClassDB::bind_method(D_METHOD("get_time_left"), &SceneTreeTimer::get_time_left);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s"), "set_time_left", "get_time_left");

	ADD_SIGNAL(MethodInfo("timeout"));
}

/* Scenes. */

void SceneTree::set_current_scene(Node *p_scene) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing scene can only be done from the main thread.");
	ERR_FAIL_COND(p_scene && p_scene->get_parent() != root);
	current_scene = p_scene;
}

Error SceneTree::change_scene_to_file(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	Ref<PackedScene> new_scene = ResourceLoader::load(p_path);
	if (new_scene.is_null()) {
		return ERR_CANT_OPEN;
	}
	return change_scene_to_packed(new_scene);
}

Error SceneTree::change_scene_to_packed(const Ref<PackedScene> &p_scene) {
	ERR_FAIL_COND_V_MSG(p_scene.is_null(), ERR_INVALID_PARAMETER, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");

	Node *new_scene = p_scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
	ERR_FAIL_NULL_V(new_scene, ERR_CANT_CREATE);

	// A request made before the last one finished replaces it; nothing of the earlier one is leaked.
	if (pending_scene) {
		queue_delete(pending_scene);
		pending_scene = nullptr;
	}
	if (previous_scene) {
		queue_delete(previous_scene);
		previous_scene = nullptr;
	}

	previous_scene = current_scene;
	if (current_scene && current_scene->get_parent()) {
		// Leaves the tree now; node_removed clears current_scene.
		current_scene->get_parent()->remove_child(current_scene);
	}
	pending_scene = new_scene;
	return OK;
}

void SceneTree::_flush_scene_change() {
	if (previous_scene) {
		memdelete(previous_scene);
		previous_scene = nullptr;
	}
	current_scene = pending_scene;
	pending_scene = nullptr;
	if (current_scene && root) {
		root->add_child(current_scene);
	}
	if (root) {
		root->update_mouse_cursor_state();
	}
}

Error SceneTree::reload_current_scene() {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Reloading scene can only be done from the main thread.");
	ERR_FAIL_NULL_V(current_scene, ERR_UNCONFIGURED);
	return change_scene_to_file(current_scene->get_scene_file_path());
}

void SceneTree::unload_current_scene() {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Unloading the current scene can only be done from the main thread.");
	if (!current_scene) {
		return;
	}
	// Out of the tree at once, freed at the end of the step: the scene's own code may be the caller.
	Node *scene = current_scene;
	if (scene->get_parent()) {
		scene->get_parent()->remove_child(scene);
	}
	current_scene = nullptr;
	queue_delete(scene);
}

void SceneTree::add_current_scene(Node *p_current) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Adding a current scene can only be done from the main thread.");
	current_scene = p_current;
	root->add_child(p_current);
}

/* Deletion. */

void SceneTree::queue_delete(Object *p_object) {
	MutexLock lock(tree_lock);
	ERR_FAIL_NULL(p_object);
	p_object->queued_for_deletion = true;
	deletion_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	MutexLock lock(tree_lock);
	// Objects queued while others are destroyed are freed in the same flush.
	while (List<ObjectID>::Element *E = deletion_queue.front()) {
		if (Object *object = ObjectDB::get_instance(E->get())) {
			memdelete(object);
		}
		deletion_queue.erase(deletion_queue.front());
	}
}

/* Timers and tweens. */

namespace {

// The unscaled length of the step a counter that ignores the time scale runs in: the frame's process
// step, or one physics tick.
double unscaled_step(double p_delta, bool p_physics) {
	const Engine *engine = Engine::get_singleton();
	if (!engine) {
		return p_delta;
	}
	if (p_physics) {
		return 1.0 / engine->get_physics_ticks_per_second();
	}
	return engine->get_process_step();
}

} // namespace

Ref<SceneTreeTimer> SceneTree::create_timer(double p_delay_sec, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
	MutexLock lock(tree_lock);
	Ref<SceneTreeTimer> timer;
	timer.instantiate();
	timer->set_run_when_paused(p_process_always);
	timer->set_time_left(p_delay_sec);
	timer->set_run_in_physics(p_process_in_physics);
	timer->set_ignore_time_scale(p_ignore_time_scale);
	timers.push_back(timer);
	return timer;
}

void SceneTree::process_timers(double p_delta, bool p_physics_frame) {
	MutexLock lock(tree_lock);
	// Timers made by "timeout" handlers wait for the next walk.
	const List<Ref<SceneTreeTimer>>::Element *last = timers.back();
	const double unscaled_delta = unscaled_step(p_delta, p_physics_frame);

	for (List<Ref<SceneTreeTimer>>::Element *E = timers.front(); E;) {
		List<Ref<SceneTreeTimer>>::Element *next = E->next();
		const bool is_last = E == last;
		// The list's reference keeps the timer alive; one of its own is taken only to emit.
		SceneTreeTimer *timer = E->get().ptr();

		if ((paused && !timer->is_run_when_paused()) || timer->is_run_in_physics() != p_physics_frame) {
			if (is_last) {
				break;
			}
			E = next;
			continue;
		}

		double time_left = timer->get_time_left();
		time_left -= timer->is_ignoring_time_scale() ? unscaled_delta : p_delta;
		timer->set_time_left(time_left);

		if (time_left <= 0) {
			const Ref<SceneTreeTimer> held = E->get();
			held->emit_signal(SceneStringNames::timeout());
			timers.erase(E);
		}
		if (is_last) {
			break;
		}
		E = next;
	}
}

Ref<Tween> SceneTree::create_tween() {
	MutexLock lock(tree_lock);
	Ref<Tween> tween = memnew(Tween(this));
	tweens.push_back(tween);
	return tween;
}

void SceneTree::remove_tween(const Ref<Tween> &p_tween) {
	MutexLock lock(tree_lock);
	for (List<Ref<Tween>>::Element *E = tweens.back(); E; E = E->prev()) {
		if (E->get() == p_tween) {
			tweens.erase(E);
			break;
		}
	}
}

TypedArray<Tween> SceneTree::get_processed_tweens() {
	MutexLock lock(tree_lock);
	TypedArray<Tween> ret;
	ret.resize(tweens.size());
	int i = 0;
	for (const Ref<Tween> &tween : tweens) {
		ret[i++] = tween;
	}
	return ret;
}

void SceneTree::process_tweens(double p_delta, bool p_physics) {
	MutexLock lock(tree_lock);
	const List<Ref<Tween>>::Element *last = tweens.back();
	const double unscaled_delta = unscaled_step(p_delta, p_physics);

	for (List<Ref<Tween>>::Element *E = tweens.front(); E;) {
		List<Ref<Tween>>::Element *next = E->next();
		const bool is_last = E == last;
		Ref<Tween> tween = E->get();

		const Tween::TweenProcessMode wanted = p_physics ? Tween::TWEEN_PROCESS_PHYSICS : Tween::TWEEN_PROCESS_IDLE;
		if (tween->can_process(paused) && tween->get_process_mode() == wanted) {
			if (!tween->step(tween->is_ignoring_time_scale() ? unscaled_delta : p_delta)) {
				tween->clear();
				tweens.erase(E);
			}
		}
		if (is_last) {
			break;
		}
		E = next;
	}
}
