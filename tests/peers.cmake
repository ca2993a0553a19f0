# Tests against real peers, each with its label.

# Serial ports: pseudo-terminal pairs made by socat, started by the test itself.
waga_add_test(NAME peer_serial SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core/scale/peer_serial.cpp
              LIBS waga_core LABELS serial)

# CUPS: real print jobs on the PDF queue that scripts/cups.sh sets up.
waga_add_test(NAME peer_print_master SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/peer_print_master.cpp
              LIBS waga_test_support LABELS cups)
