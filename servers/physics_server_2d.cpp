#include "servers/physics_server_2d.h"

PhysicsServer2D::PhysicsServer2D() {
	singleton = this;
}

PhysicsServer2D::~PhysicsServer2D() {
	singleton = nullptr;
}

void PhysicsServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server"), &PhysicsServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server"), &PhysicsServer2DManager::set_default_server);
}

PhysicsServer2DManager::PhysicsServer2DManager() {
	singleton = this;
}

PhysicsServer2DManager::~PhysicsServer2DManager() {
	singleton = nullptr;
}
