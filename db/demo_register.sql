-- The demo database keeps one register for both owners. The login role reads
-- VOVIV's tables whichever owner the operator picks at login, so the tags that
-- DUREVOD's procedures record must land in those same rows, or an item issued
-- under "시도" would still look unissued and be issued twice. DUREVOD's
-- register becomes a view of VOVIV's, which its procedures update as they
-- would the table. Run by db/setup.sh --demo as the login role, which owns
-- both schemas.
DROP TABLE durevod.slfanrfidmaster;
CREATE VIEW durevod.slfanrfidmaster AS SELECT * FROM voviv.slfanrfidmaster;
