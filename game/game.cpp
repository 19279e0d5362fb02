// The game library: every component type of the game registers itself from its own file.
namespace game {
[[maybe_unused]] int linked = 0;
} // namespace game
