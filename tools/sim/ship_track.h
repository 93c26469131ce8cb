#pragma once
#include <cstdint>
#include <ctime>

// A trawler on a tow: about three knots, the course weaving gently round its
// line, the heading a few degrees off the course for the current, somewhere
// on the fishing banks off northern Norway (the seed picks where).
namespace s_core::s_sim {

class s_sea_scene;

// What the vessel's sensors say at one moment.
struct s_ship_fix {
  double latitude = 0;  // degrees, north positive
  double longitude = 0; // degrees, east positive
  double speed_kn = 0;  // over ground
  double course_deg = 0;
  double heading_deg = 0;
  double water_celsius = 0;
  double depth_m = 0; // under the transducer
  std::time_t utc = 0;
  unsigned centiseconds = 0; // of the second
};

class s_ship_track {
public:
  explicit s_ship_track(uint64_t seed);

  // Moves the vessel on by `seconds` of its run. It moves in whole seconds
  // of the run, so a track is the same however it is advanced.
  void advance(double seconds);
  double elapsed() const { return m_elapsed; }

  // The fix at this point of the run, stamped `utc`, with the sea's depth
  // and water temperature.
  s_ship_fix fix(const s_sea_scene& sea, std::time_t utc, unsigned centiseconds = 0) const;

private:
  double speed_kn(double t) const;
  double course_deg(double t) const;
  // The move over `step` seconds from `from`, at the speed and course of
  // its middle.
  void move(double from, double step, double& latitude, double& longitude) const;

  double m_course; // the tow's line
  double m_phase;  // of the weave
  double m_latitude, m_longitude;
  double m_elapsed = 0;
  double m_stepped = 0; // the whole second the position was last moved to
};

} // namespace s_core::s_sim
