# Tests against real peers, each with its label. Each starts or finds its
# peer itself; the test command (test.sh) makes sure the CUPS scheduler and
# its "PDF" queue exist.

# Serial ports: pseudo-terminal pairs made by socat, started by the test itself.
waga_add_test(NAME peer_serial SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/scale/peer_serial.cpp
              LIBS waga_test_core LABELS serial)
# The unattended lane against a real Modbus TCP server standing for its I/O
# module: a thousand scripted cycles with faults injected at random steps.
waga_add_test(NAME peer_lane_modbus SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/lane/peer_lane_modbus.cpp
              LIBS waga_test_core LABELS modbus)
add_dependencies(peer_lane_modbus waga_modbus_server)
set_tests_properties(peer_lane_modbus PROPERTIES TIMEOUT 1200)
# The main window of a station with a lane, on the same server, killed and
# started again: what the operator sees of the lane.
waga_add_test(NAME peer_lane_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_lane_window.cpp
              LIBS waga_test_gui LABELS modbus)
add_dependencies(peer_lane_window waga_modbus_server)
waga_add_test(NAME peer_ticket_serial SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_ticket_serial.cpp
              LIBS waga_test_gui LABELS serial)
# An axle scale on a serial line: three axles listed and weighed as one vehicle.
waga_add_test(NAME peer_axle_serial SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_axle_serial.cpp
              LIBS waga_test_gui LABELS serial)

# A noisy line (1% of the bytes with a bit flipped): no weighing may take a
# weight that the indicator never sent. waga_noise with 100000 frames gives
# the figures of the manual.
add_test(NAME peer_noise COMMAND waga_noise 20000 10 3)
set_tests_properties(peer_noise PROPERTIES LABELS serial ENVIRONMENT QT_QPA_PLATFORM=offscreen
                     RESOURCE_LOCK serial TIMEOUT 120)

# Trucks on an indicator with a data plate: no weighing or capture takes a
# weight in motion, without the platform emptied, or beyond capacity. The
# station runs on its own clocks and the frames go out in real time, ten
# times as fast as an indicator's (25 ms a frame, 250 ms of stability), so
# that 30 trucks take about a minute. waga_noise profiles 1000 (100 ms, 1 s)
# gives the figures of the manual, in about three hours.
add_test(NAME peer_vehicles COMMAND waga_noise profiles 30 10 25 250)
set_tests_properties(peer_vehicles PROPERTIES LABELS serial RESOURCE_LOCK serial TIMEOUT 300
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Printing through the CUPS spooler.
waga_add_test(NAME peer_print SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_print.cpp
              LIBS waga_test_gui LABELS cups)

# Pictures of the document preview for docs/ (not a test):
#   QT_QPA_PLATFORM=offscreen WAGA_SOURCE_DIR=$PWD build/tests/print_screenshots docs
add_executable(print_screenshots ${CMAKE_CURRENT_LIST_DIR}/gui/print_screenshots.cpp)
target_link_libraries(print_screenshots PRIVATE waga_test_gui)
target_include_directories(print_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# Window titles as the window system shows them, read from a virtual X
# display on which the program itself runs.
waga_add_test(NAME peer_window_titles SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_window_titles.cpp
              LIBS waga_test_gui LABELS display)
add_dependencies(peer_window_titles waga)

# CUPS: real print jobs on the PDF queue that scripts/cups.sh sets up.
waga_add_test(NAME peer_print_master SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/peer_print_master.cpp
              LIBS waga_test_gui LABELS cups)
waga_add_test(NAME peer_print_report SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/peer_print_report.cpp
              LIBS waga_test_gui LABELS cups)

# LibreOffice through the office helper, on a profile of the build folder;
# scripts/office.sh checks the suite is installed and ends a LibreOffice that
# a crashed run left on that profile.
waga_add_test(NAME peer_office SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/workbooks/peer_office.cpp
              LIBS waga_test_core LABELS office)
add_dependencies(peer_office waga_office)
# Waste cards filled by LibreOffice through the office helper.
waga_add_test(NAME peer_waste_cards SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_waste_cards.cpp
              LIBS waga_test_gui LABELS office)
add_dependencies(peer_waste_cards waga_office)
# A report list longer than an .xls sheet, saved through LibreOffice.
waga_add_test(NAME peer_report_xls SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/report/peer_report_xls.cpp
              LIBS waga_test_core LABELS office)
add_dependencies(peer_report_xls waga_office)

# The remote log against a MariaDB server on loopback that scripts/mariadb.sh
# starts (test.sh calls it; the test calls it too, so it runs on its own).
waga_add_test(NAME peer_remote_log SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/remotelog/peer_remote_log.cpp
              LIBS waga_test_core LABELS mariadb)
waga_add_test(NAME peer_journal_anchor SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/journal/peer_journal_anchor.cpp
              LIBS waga_test_core LABELS mariadb)
# waga serve --remote over the weighing tables of two sites.
waga_add_test(NAME peer_serve_remote SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_serve_remote.cpp
              LIBS waga_test_core LABELS mariadb)
add_dependencies(peer_serve_remote waga)
waga_add_test(NAME peer_remote_log_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_remote_log_window.cpp
              LIBS waga_test_gui LABELS mariadb)
# The weighbridge terminal on the card reader port: its messages cut at every
# byte and mixed with line noise.
waga_add_test(NAME peer_card_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/devices/peer_card_reader.cpp
              LIBS waga_test_core LABELS serial)

# The manager's web page of `waga serve` in headless Chromium driven by
# chromedriver (python3-selenium): the script starts the server on a copy of
# the demo data with a day of weighings, and writes the weight file itself.
add_test(NAME peer_web_page COMMAND ${CMAKE_CURRENT_LIST_DIR}/browser/peer_web_page.py
                                    $<TARGET_FILE:waga> $<TARGET_FILE:waga_site_day>
                                    ${PROJECT_SOURCE_DIR}/data/dane)
set_tests_properties(peer_web_page PROPERTIES LABELS browser RESOURCE_LOCK browser TIMEOUT 180
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")

# The Debian package: made by cpack from this build folder, installed with
# apt (root only; skipped otherwise), started through the station launcher on
# a virtual display, removed again. Not in the sanitizer build, whose program
# is no one's to install.
if(NOT WAGA_SANITIZE)
  add_test(NAME peer_package COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package/peer_package.sh
                                     ${PROJECT_BINARY_DIR} ${WAGA_VERSION})
  set_tests_properties(peer_package PROPERTIES LABELS package RESOURCE_LOCK package
                       SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()

# Webhooks: a receiver of ours on loopback (Python) that fails, stalls,
# refuses and comes back, and the sender as a process killed and restarted.
waga_add_test(NAME peer_webhooks SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/webhooks/peer_webhooks.cpp
              LIBS waga_test_core LABELS http)
add_dependencies(peer_webhooks waga_webhook_sender waga)

# The refusal of a data folder on a share that keeps locks on the station, on
# a real sshfs mount (scripts/sshfs.sh: an sshd of the test's own on loopback)
# made in the test's own mount namespace: the window's start-up check and
# `waga serve` on it, and on a local folder.
waga_add_test(NAME peer_share_sshfs SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/app/peer_share_sshfs.cpp
              LIBS waga_test_core LABELS sshfs)
add_dependencies(peer_share_sshfs waga)

# The clients' weighing documents by mail, against a real SMTP server on
# loopback (Python's aiosmtpd, tests/mail/smtp_server.py) with TLS and a
# login, started by the test with a certificate it makes.
waga_add_test(NAME peer_mail_smtp SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/peer_mail_smtp.cpp
              LIBS waga_test_gui LABELS smtp)
set_tests_properties(peer_mail_smtp PROPERTIES TIMEOUT 300)
