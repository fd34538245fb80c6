#pragma once

// For targets that call script methods with extreme sizes on purpose (a byte array resized to the largest
// integer, a text repeated billions of times): the engine checks every allocation and reports a refused one,
// and that refusal path is what these targets exist to reach. AddressSanitizer aborts on an allocation it
// cannot serve unless it may return null, so these targets ask for that themselves, also when run by hand.
// Include it from the target's one source file only: it defines the sanitizer's default-options hook.

extern "C" const char *__asan_default_options() {
	return "allocator_may_return_null=1";
}
