#pragma once

namespace Kest {

// Whose axes a move plane or a rotation axis is taken from.
enum class Space { World = 0, Self = 1 };

// The plane of a 3D drag, through the object.
enum class directionalPlane { object_XZ = 0, object_XY = 1, object_YZ = 2 };

// The axis a twist turns an object about.
enum class rotationalPlane { X = 0, Y = 1, Z = 2 };

}  // namespace Kest
