# Tests against real peers, each with its label.

# Serial ports: pseudo-terminal pairs made by socat, started by the test itself.
waga_add_test(NAME peer_serial SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core/scale/peer_serial.cpp
              LIBS waga_core LABELS serial)
