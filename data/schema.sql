-- The course database. Table and column names are fixed: course tools and
-- other copies of the program read the same file.
CREATE TABLE IF NOT EXISTS urok (urok TEXT, htm TEXT, jpg TEXT, avi TEXT, test TEXT, mid TEXT, wav TEXT, exe TEXT);
CREATE TABLE IF NOT EXISTS jurnal ("код" INTEGER PRIMARY KEY AUTOINCREMENT, urok TEXT, data TEXT, ocenka INTEGER, fio TEXT, gruppa TEXT);
CREATE TABLE IF NOT EXISTS pas (pas TEXT);
-- Every slot of every graded test, beside its journal row: the question drawn
-- into it, the answer given (0 none, 1 to 5 = A to E) and whether it was
-- right. A journal row deleted takes its answers with it, in the same statement.
CREATE TABLE IF NOT EXISTS otvety (kod INTEGER NOT NULL, slot INTEGER NOT NULL, vopros INTEGER NOT NULL, otvet INTEGER NOT NULL, verno INTEGER NOT NULL, PRIMARY KEY (kod, slot)) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS otvety_s_zapisyu AFTER DELETE ON jurnal BEGIN DELETE FROM otvety WHERE kod = OLD."код"; END;
