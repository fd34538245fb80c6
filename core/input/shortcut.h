#pragma once

// Shortcut: a resource holding a list of input events, any one of which triggers it. Buttons, menu
// items and panners keep one and ask it whether an incoming event is theirs (exact identity, so the
// modifiers must agree) and for the text of its first event. The event array is shared, never copied:
// a caller that changes the array it passed in changes the shortcut. Elements that are not input
// events are kept and skipped; shortcut events are refused so that a shortcut never nests in itself.

#include "core/io/resource.h"
#include "core/variant/array.h"

class InputEvent;

class Shortcut : public Resource {
	OVCLASS(Shortcut, Resource);

	Array events;

protected:
	static void _bind_methods();

public:
	void set_events(const Array &p_events);
	Array get_events() const { return events; }

	bool has_valid_event() const;
	bool matches_event(const Ref<InputEvent> &p_event) const;
	String get_as_text() const;
};
