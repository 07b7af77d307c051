/*
 * Each overload streams the value's own ToString text, so a failed comparison shows components in
 * the engine's format. The functions must stay in the same namespace as the value types, or that
 * lookup would not find them.
 */
#pragma once
// Readable failure messages for the engine's value types (googletest finds PrintTo by
// argument-dependent lookup).
#include <ostream>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Vector4& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Quaternion& q, std::ostream* os) { *os << q.ToString(); }
// The leading newline starts the matrix on a fresh line, apart from googletest's label.
inline void PrintTo(const Matrix4x4& m, std::ostream* os) { *os << "\n" << m.ToString(); }
inline void PrintTo(const Color& c, std::ostream* os) { *os << c.ToString(); }
inline void PrintTo(const Color32& c, std::ostream* os) { *os << c.ToString(); }
inline void PrintTo(const Rect& r, std::ostream* os) { *os << r.ToString(); }
}  // namespace Engine
