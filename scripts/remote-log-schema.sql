-- The tables of the remote log, as a company's database server holds them for
-- this site, and the users the tests of the remote log connect as. Run by
-- scripts/mariadb.sh on its throw-away server; safe to run again.
CREATE DATABASE IF NOT EXISTS waga_log CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
-- A database without the tables: the "table missing" case.
CREATE DATABASE IF NOT EXISTS waga_empty CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
USE waga_log;

-- Time stamps are kept as the text sent ("2026-12-08, 10.20.05"); masses
-- with their 2 decimals; texts in full Unicode, byte for byte.
CREATE TABLE IF NOT EXISTS QX_LOG_EVENT_NORDKLIENT (
  ID BIGINT AUTO_INCREMENT PRIMARY KEY,
  DATETIME VARCHAR(20) NOT NULL,
  EVENT_ID INT NOT NULL,
  VALUE DECIMAL(14, 2) NOT NULL,
  INFO VARCHAR(255) NOT NULL
) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;

CREATE TABLE IF NOT EXISTS QX_LOG_WEIGHT_NORDKLIENT (
  ID BIGINT AUTO_INCREMENT PRIMARY KEY,
  WEIGHT_DOC VARCHAR(255) NOT NULL,
  REGISTRY VARCHAR(255) NOT NULL,
  WEIGHT_TYPE INT NOT NULL,
  TIME1 VARCHAR(20) NOT NULL,
  TIME2 VARCHAR(20) NOT NULL,
  WEIGHT1 DECIMAL(14, 2) NOT NULL,
  WEIGHT2 DECIMAL(14, 2) NOT NULL,
  WEIGHT_NET DECIMAL(14, 2) NOT NULL,
  DRIVER VARCHAR(255) NOT NULL,
  CLIENT_CODE VARCHAR(255) NOT NULL,
  CLIENT_NAME VARCHAR(255) NOT NULL,
  MATERIAL_CODE VARCHAR(255) NOT NULL,
  MATERIAL_NAME VARCHAR(255) NOT NULL,
  USER VARCHAR(255) NOT NULL,
  INFO VARCHAR(255) NOT NULL
) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;

CREATE TABLE IF NOT EXISTS QX_CURRENT_WEIGHT (
  CLIENT_NAME VARCHAR(64) NOT NULL PRIMARY KEY,
  WEIGHT VARCHAR(64) NOT NULL DEFAULT '',
  NUM_OF_WRITE BIGINT NOT NULL DEFAULT 0
) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;

CREATE TABLE IF NOT EXISTS QX_CONFIG (
  CLIENT_NAME VARCHAR(64) NOT NULL PRIMARY KEY,
  log_event INT NOT NULL DEFAULT 1,
  log_weight INT NOT NULL DEFAULT 1,
  log_current_weight INT NOT NULL DEFAULT 0
) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;

-- Ours: one key per weighing row the server holds, written in the row's
-- transaction, so that a row sent again after its answer was lost (the link
-- cut after the commit) is recognised and not stored twice.
CREATE TABLE IF NOT EXISTS WAGA_WEIGHT_SENT (
  SITE VARCHAR(64) NOT NULL,
  STATION VARCHAR(64) NOT NULL,
  ROW_ID VARCHAR(64) NOT NULL,
  SENT_AT TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (SITE, STATION, ROW_ID)
) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;

-- Ours, beside the log's tables: with each weighing row a station sends
-- where its weighing journal's chain ends, for `waga verify --remote`.
-- Stations need only INSERT here (and SELECT for whoever verifies): an
-- account that cannot UPDATE or DELETE keeps the anchors out of reach of
-- one who controls a station.
CREATE TABLE IF NOT EXISTS WAGA_JOURNAL_HEAD (
  ID BIGINT AUTO_INCREMENT PRIMARY KEY,
  SITE VARCHAR(64) NOT NULL,
  STATION VARCHAR(255) NOT NULL,
  FILE VARCHAR(255) NOT NULL,
  CHAIN CHAR(64) NOT NULL
) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;

INSERT IGNORE INTO QX_CURRENT_WEIGHT (CLIENT_NAME) VALUES ('NORDKLIENT');
INSERT IGNORE INTO QX_CONFIG (CLIENT_NAME) VALUES ('NORDKLIENT');

-- The station's user may write the log and read its configuration; the
-- tests' administrator reads the rows back and sets the server's modes.
CREATE USER IF NOT EXISTS 'waga'@'127.0.0.1' IDENTIFIED BY 'Wg7-kL2!pQ9.z';
GRANT SELECT, INSERT, UPDATE ON waga_log.* TO 'waga'@'127.0.0.1';
GRANT SELECT, INSERT ON waga_empty.* TO 'waga'@'127.0.0.1';
CREATE USER IF NOT EXISTS 'waga_admin'@'127.0.0.1' IDENTIFIED BY 'Adm1n-Pw.2026';
GRANT ALL PRIVILEGES ON *.* TO 'waga_admin'@'127.0.0.1';
FLUSH PRIVILEGES;
