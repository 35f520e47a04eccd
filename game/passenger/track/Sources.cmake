# The passenger line's components, built into ih_game_passenger by
# game/passenger/CMakeLists.txt. They need the physics (colliders, bodies),
# render (animators) layers: IH_PASSENGER_TRACK_LIBS.
set(IH_PASSENGER_TRACK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CharcterfollowScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CivilainMovement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineSignal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Movement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pullsignal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Signalcont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SignalcontRace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Thirdpersontracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Track.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Trainmanagers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Trainsignal.cpp)
set(IH_PASSENGER_TRACK_LIBS ih_physics ih_render)
