#pragma once

// A concrete OS for tests that need the logger path: it exists while the object lives.

#include "core/os/os.h"

#include <chrono>
#include <thread>

class TestOS : public OS {
public:
	String get_name() const override { return "macOS"; }
	MainLoop *get_main_loop() const override { return nullptr; }
	uint64_t get_ticks_usec() const override {
		return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}
	void delay_usec(uint32_t p_usec) const override { std::this_thread::sleep_for(std::chrono::microseconds(p_usec)); }
};
