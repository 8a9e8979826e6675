#pragma once
// An entity's state as JSON: what the runner prints and the tests read.

#include <nlohmann/json.hpp>

class Entity;
class Game;

nlohmann::ordered_json EntityStateJson(Game& game, Entity& e);
