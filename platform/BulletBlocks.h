#pragma once
// Bullet allocates and frees its objects one at a time (bodies, shapes, manifolds, collision
// algorithms, its arrays): a few hundred blocks a scene load. UseBulletBlockCache makes every
// later Bullet allocation go through a cache of freed blocks kept by size, per thread, so a
// reload reuses the blocks the teardown freed instead of asking the system allocator again.
// Installed once, before the first Bullet object is made (the Physics constructor does it).
void UseBulletBlockCache();
