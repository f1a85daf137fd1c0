-- The participant database delivered with the console: one table per interface language,
-- one row per unit address 0..255 with the names left for the operator to type.
-- Column order matters to the participant grid: address, name, identity, then three free
-- columns; the address and the identity are read-only there.
BEGIN TRANSACTION;

CREATE TABLE mt1 (
    "话筒地址" INTEGER NOT NULL,
    "姓名"     TEXT NOT NULL DEFAULT '',
    "身份"     TEXT NOT NULL DEFAULT '',
    "单位"     TEXT NOT NULL DEFAULT '',
    "职务"     TEXT NOT NULL DEFAULT '',
    "备注"     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX mt1_address ON mt1 ("话筒地址");

CREATE TABLE mt2 (
    "MICaddress"   INTEGER NOT NULL,
    "Name"         TEXT NOT NULL DEFAULT '',
    "Identity"     TEXT NOT NULL DEFAULT '',
    "Organization" TEXT NOT NULL DEFAULT '',
    "Title"        TEXT NOT NULL DEFAULT '',
    "Remarks"      TEXT NOT NULL DEFAULT ''
);
CREATE INDEX mt2_address ON mt2 ("MICaddress");

WITH RECURSIVE unit(address) AS (SELECT 0 UNION ALL SELECT address + 1 FROM unit WHERE address < 255)
INSERT INTO mt1 ("话筒地址") SELECT address FROM unit;

WITH RECURSIVE unit(address) AS (SELECT 0 UNION ALL SELECT address + 1 FROM unit WHERE address < 255)
INSERT INTO mt2 ("MICaddress") SELECT address FROM unit;

COMMIT;
