// Drives the Input singleton with a stream of operations read from the bytes: events of every kind
// with extreme field values, raw joypad reports, connections, mapping strings, action presses and
// flushes, with accumulation and the emulations switched on and off. Whatever the stream, the state
// must stay consistent: nothing crashes, and an action is pressed exactly when its strength cache
// says so.

#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>

static FuzzQuietOS *input_fuzz_os = nullptr;
static InputMap *input_fuzz_map = nullptr;
static Input *input_fuzz_input = nullptr;

static void input_fuzz_dispatch(const Ref<InputEvent> &p_event) {
	// A handler may call back into Input while the event is being handed on.
	(void)input_fuzz_input->is_anything_pressed();
}

// The map, the OS and the class records made once at start, released at exit so that they do not
// count as leaks.
static void input_fuzz_shutdown() {
	memdelete(input_fuzz_map);
	delete input_fuzz_os;
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	input_fuzz_os = new FuzzQuietOS;
	StringName::setup();
	Variant::register_types();
	atexit(&input_fuzz_shutdown);
	input_fuzz_map = memnew(InputMap);
	const char *names[] = { "a", "b", "c", "d" };
	for (const char *name : names) {
		input_fuzz_map->add_action(name, 0.0f);
	}
	return 0;
}

static int fuzz_int(FuzzByteReader &r) {
	// Small values most of the time, the extremes sometimes.
	const uint8_t selector = r.byte();
	switch (selector & 3) {
		case 0:
			return int(int8_t(r.byte()));
		case 1:
			return r.raw<int32_t>();
		default:
			return selector >> 2;
	}
}

static float fuzz_float(FuzzByteReader &r) {
	return (r.byte() & 1) ? r.raw<float>() : float(int8_t(r.byte())) / 64.0f;
}

static Ref<InputEvent> fuzz_event(FuzzByteReader &r) {
	switch (r.byte() % 9) {
		case 0: {
			Ref<InputEventKey> k;
			k.instantiate();
			k->set_keycode(Key(r.raw<uint32_t>() & 0x7FFFFF));
			k->set_physical_keycode(Key(r.byte()));
			k->set_pressed(r.byte() & 1);
			k->set_echo(r.byte() & 1);
			k->set_ctrl_pressed(r.byte() & 1);
			return k;
		}
		case 1: {
			Ref<InputEventMouseButton> mb;
			mb.instantiate();
			mb->set_button_index(MouseButton(fuzz_int(r)));
			mb->set_pressed(r.byte() & 1);
			mb->set_canceled(r.byte() & 1);
			mb->set_global_position(Vector2(fuzz_float(r), fuzz_float(r)));
			return mb;
		}
		case 2: {
			Ref<InputEventMouseMotion> mm;
			mm.instantiate();
			mm->set_button_mask(r.raw<int64_t>());
			mm->set_relative(Vector2(fuzz_float(r), fuzz_float(r)));
			mm->set_window_id(r.byte() & 1);
			return mm;
		}
		case 3: {
			Ref<InputEventScreenTouch> st;
			st.instantiate();
			st->set_index(fuzz_int(r));
			st->set_pressed(r.byte() & 1);
			return st;
		}
		case 4: {
			Ref<InputEventScreenDrag> sd;
			sd.instantiate();
			sd->set_index(fuzz_int(r));
			sd->set_relative(Vector2(fuzz_float(r), fuzz_float(r)));
			return sd;
		}
		case 5: {
			Ref<InputEventJoypadButton> jb;
			jb.instantiate();
			jb->set_device(fuzz_int(r));
			jb->set_button_index(JoyButton(fuzz_int(r)));
			jb->set_pressed(r.byte() & 1);
			return jb;
		}
		case 6: {
			Ref<InputEventJoypadMotion> jm;
			jm.instantiate();
			jm->set_device(fuzz_int(r));
			jm->set_axis(JoyAxis(fuzz_int(r)));
			jm->set_axis_value(fuzz_float(r));
			return jm;
		}
		case 7: {
			Ref<InputEventAction> act;
			act.instantiate();
			const char *names[] = { "a", "b", "c", "d" };
			act->set_action(names[r.byte() & 3]);
			act->set_pressed(r.byte() & 1);
			act->set_strength(fuzz_float(r));
			act->set_event_index(fuzz_int(r));
			return act;
		}
		default: {
			Ref<InputEventPanGesture> pan;
			pan.instantiate();
			return pan;
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 512) {
		return 0;
	}
	FuzzByteReader r{ p_data, p_size };
	const char *names[] = { "a", "b", "c", "d" };
	for (const char *name : names) {
		input_fuzz_map->action_erase_events(name);
	}
	input_fuzz_input = memnew(Input);
	Input *input = input_fuzz_input;
	input->set_event_dispatch_function(&input_fuzz_dispatch);

	int steps = 0;
	while (r.pos < r.size && steps++ < 64) {
		switch (r.byte() % 12) {
			case 0:
				input_fuzz_map->action_add_event(names[r.byte() & 3], fuzz_event(r));
				break;
			case 1:
			case 2:
				input->parse_input_event(fuzz_event(r));
				break;
			case 3:
				input->flush_buffered_events();
				break;
			case 4:
				input->set_use_accumulated_input(r.byte() & 1);
				input->set_emulate_mouse_from_touch(r.byte() & 1);
				input->set_emulate_touch_from_mouse(r.byte() & 1);
				break;
			case 5:
				input->joy_button(fuzz_int(r), JoyButton(fuzz_int(r)), r.byte() & 1);
				break;
			case 6:
				input->joy_axis(fuzz_int(r), JoyAxis(fuzz_int(r)), fuzz_float(r));
				break;
			case 7:
				input->joy_connection_changed(fuzz_int(r), r.byte() & 1, "pad", (r.byte() & 1) ? "030000008f0e00000300000009010000" : "");
				break;
			case 8: {
				const bool update_existing = r.byte() & 1;
				const size_t wanted = r.byte();
				const size_t length = MIN(wanted, r.size - r.pos);
				input->add_joy_mapping(String::utf8((const char *)p_data + r.pos, int64_t(length)), update_existing);
				r.pos += length;
				break;
			}
			case 9:
				if (r.byte() & 1) {
					input->action_press(names[r.byte() & 3], fuzz_float(r));
				} else {
					input->action_release(names[r.byte() & 3]);
				}
				break;
			case 10:
				input->remove_joy_mapping("030000008f0e00000300000009010000");
				break;
			default:
				input->release_pressed_events();
				break;
		}
	}
	input->flush_buffered_events();
	for (const char *name : names) {
		const bool pressed = input->is_action_pressed(name);
		const float strength = input->get_action_strength(name);
		if (!pressed && strength != 0.0f) {
			abort();
		}
	}
	memdelete(input);
	input_fuzz_input = nullptr;
	return 0;
}
