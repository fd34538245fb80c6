#include "servers/rendering_server.h"

void RenderingServer::draw(bool p_present, double p_frame_step) {
	frames_drawn++;
	total_time += p_frame_step;
}

RenderingServer::RenderingServer() {
	singleton = this;
}

RenderingServer::~RenderingServer() {
	singleton = nullptr;
}
