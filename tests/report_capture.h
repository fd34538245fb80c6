#pragma once

// Records every error report made while it is alive, so tests can check the texts a check site
// produced (function name, error text, message) without parsing standard error.

#include "core/error/error_macros.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ReportCapture {
	struct Report {
		std::string function;
		std::string error;
		std::string message;
		std::string file;
		ErrorHandlerType type = ERR_HANDLER_ERROR;
	};

	std::vector<Report> reports;
	ErrorHandlerList handler;
	// Reports may come from other threads (a debugger's poll thread) while the test counts them.
	mutable std::mutex lock;

	static void _record(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
		ReportCapture *self = (ReportCapture *)p_self;
		std::lock_guard<std::mutex> guard(self->lock);
		self->reports.push_back({ p_function ? p_function : "", p_error ? p_error : "", p_message ? p_message : "", p_file ? p_file : "", p_type });
	}

	ReportCapture() {
		handler.errfunc = &_record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ReportCapture() { remove_error_handler(&handler); }

	size_t count() const {
		std::lock_guard<std::mutex> guard(lock);
		return reports.size();
	}
	bool has_error(const std::string &p_error) const {
		for (const Report &r : reports) {
			if (r.error == p_error) {
				return true;
			}
		}
		return false;
	}
	void clear() { reports.clear(); }
};

// An error handler that, at every report, has another thread run `query` and waits a few seconds for
// it. A report made while the reporting code still holds a lock that `query` needs keeps that thread
// waiting until the report returns: `answered` then falls short of `reports`, and the test fails
// instead of hanging (as a handler that joined the thread would).
struct ReportQueryFromAnotherThread {
	std::function<void()> query;
	int reports = 0;
	int answered = 0;
	std::vector<std::thread> threads;
	ErrorHandlerList handler;

	static void _on_report(void *p_self, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
		ReportQueryFromAnotherThread *self = (ReportQueryFromAnotherThread *)p_self;
		self->reports++;
		std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
		self->threads.emplace_back([query = self->query, done]() {
			query();
			done->store(true);
		});
		const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (!done->load() && std::chrono::steady_clock::now() < deadline) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		self->answered += done->load() ? 1 : 0;
	}

	explicit ReportQueryFromAnotherThread(std::function<void()> p_query) :
			query(std::move(p_query)) {
		handler.errfunc = &_on_report;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ReportQueryFromAnotherThread() {
		remove_error_handler(&handler);
		for (std::thread &thread : threads) {
			thread.join();
		}
	}
};
