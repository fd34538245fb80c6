#pragma once

// Polygon partitioning: ear-clipping triangulation and the Hertel-Mehlhorn convex partition of simple
// polygons without holes.
//
// A triangulation cuts ears (convex corners whose triangle holds no other corner of the polygon),
// always the sharpest one first. The convex partition starts from that triangulation and drops every
// diagonal whose removal leaves both pieces' corners at its ends convex; it gives at most four times
// the minimal number of pieces. Both need a counter-clockwise polygon (y up) and answer 0 when they
// cannot finish (fewer than three points, a hole, or a polygon that is not simple enough to cut an
// ear from); points are stored as floats and the predicates are evaluated in doubles.

#include <cstdint>
#include <list>
#include <vector>

struct TPPLPoint {
	float x = 0;
	float y = 0;

	bool operator==(const TPPLPoint &p_other) const { return x == p_other.x && y == p_other.y; }
	bool operator!=(const TPPLPoint &p_other) const { return !(*this == p_other); }
};

enum TPPLOrientation {
	TPPL_ORIENTATION_CW = -1,
	TPPL_ORIENTATION_NONE = 0,
	TPPL_ORIENTATION_CCW = 1,
};

class TPPLPoly {
	std::vector<TPPLPoint> points;
	bool hole = false;

public:
	// Makes room for the given number of points, all at the origin.
	void Init(long p_num_points);
	void Triangle(const TPPLPoint &p_a, const TPPLPoint &p_b, const TPPLPoint &p_c);

	long GetNumPoints() const { return (long)points.size(); }
	TPPLPoint &operator[](long p_index) { return points[p_index]; }
	const TPPLPoint &operator[](long p_index) const { return points[p_index]; }
	const TPPLPoint &GetPoint(long p_index) const { return points[p_index]; }

	bool IsHole() const { return hole; }
	void SetHole(bool p_hole) { hole = p_hole; }

	// By the sign of the polygon's area; NONE for a polygon of no area.
	TPPLOrientation GetOrientation() const;
	// Reverses the points when the polygon runs the other way; a polygon of no area is left as it is.
	void SetOrientation(TPPLOrientation p_orientation);
	void Invert();
};

typedef std::list<TPPLPoly> TPPLPolyList;

class TPPLPartition {
public:
	// Appends the triangles to the list; 1 on success, 0 on failure (the list may then hold a part).
	int Triangulate_EC(const TPPLPoly *p_poly, TPPLPolyList *r_triangles);
	int Triangulate_EC(const TPPLPolyList *p_polys, TPPLPolyList *r_triangles);

	// Appends the convex parts to the list; a convex polygon comes back as it is. 1 on success, 0 on
	// failure.
	int ConvexPartition_HM(const TPPLPoly *p_poly, TPPLPolyList *r_parts);
	int ConvexPartition_HM(const TPPLPolyList *p_polys, TPPLPolyList *r_parts);
};
