-- A course on a PostgreSQL server grades its tests itself: the answer keys
-- stay on the server, where only the teacher's role reads them, and a
-- learner's role records visits and has tests graded and recorded through
-- these functions alone. They run with their owner's rights (the teacher's
-- role, which owns the course's tables) and a fixed search path; @SCHEMA@ is
-- the schema of the course's tables. korvelta-db upload runs this file.

-- The answer key of every test the lessons name: one row per line of its
-- otwet.txt, the right answer 0 (none set) to 5 (A to E).
CREATE TABLE IF NOT EXISTS korvelta_test_key (folder TEXT NOT NULL, question INTEGER NOT NULL, answer SMALLINT NOT NULL, PRIMARY KEY (folder, question));

-- One row per grading the server made: a grading asked again (its reply was
-- lost) returns the same result and records nothing twice.
CREATE TABLE IF NOT EXISTS korvelta_grading (attempt TEXT PRIMARY KEY, journal_key INTEGER, right_count INTEGER NOT NULL, wrong_count INTEGER NOT NULL, percent INTEGER NOT NULL, graded_at TIMESTAMPTZ NOT NULL DEFAULT now());

-- The test folder a lesson's test value names, as the keys are filed: the
-- folder part (up to the last separator), separators as backslashes, runs of
-- them as one, none in front.
CREATE OR REPLACE FUNCTION korvelta_test_folder(test TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE SET search_path = @SCHEMA@, pg_temp AS
$$ SELECT ltrim(regexp_replace(regexp_replace(translate(coalesce(test, ''), '/', E'\\'), E'[^\\\\]*$', ''), E'\\\\+', E'\\\\', 'g'), E'\\') $$;

-- The test of a lesson: the folder of the first lesson row of that title
-- (the row the program makes current), refused when it names no test whose
-- key is on the server.
CREATE OR REPLACE FUNCTION korvelta_lesson_test(lesson TEXT) RETURNS TEXT
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = @SCHEMA@, pg_temp AS $$
DECLARE
  test_value TEXT;
  found_folder TEXT;
BEGIN
  SELECT u.test INTO test_value FROM urok u WHERE u.urok = lesson ORDER BY u.rowid LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Урок «%» не найден на сервере', lesson USING ERRCODE = '22023';
  END IF;
  IF coalesce(test_value, '') = '' THEN
    RAISE EXCEPTION 'У урока «%» нет теста', lesson USING ERRCODE = '22023';
  END IF;
  found_folder := korvelta_test_folder(test_value);
  IF NOT EXISTS (SELECT 1 FROM korvelta_test_key k WHERE k.folder = found_folder) THEN
    RAISE EXCEPTION 'Ключа теста урока «%» нет на сервере: учитель должен загрузить его (korvelta-db upload)', lesson
      USING ERRCODE = '22023';
  END IF;
  RETURN found_folder;
END $$;

-- The number of questions of a lesson's test.
CREATE OR REPLACE FUNCTION korvelta_questions(lesson TEXT) RETURNS INTEGER
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = @SCHEMA@, pg_temp AS $$
BEGIN
  RETURN (SELECT count(*) FROM korvelta_test_key k WHERE k.folder = korvelta_lesson_test(lesson));
END $$;

-- A visit of a named learner, score 0, dated by the server.
CREATE OR REPLACE FUNCTION korvelta_visit(lesson TEXT, learner TEXT, learner_group TEXT) RETURNS VOID
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = @SCHEMA@, pg_temp AS $$
BEGIN
  IF coalesce(learner, '') = '' THEN
    RETURN;
  END IF;
  INSERT INTO jurnal (urok, data, ocenka, fio, gruppa)
  VALUES (left(coalesce(lesson, ''), 250), to_char(current_date, 'YYYY-MM-DD'), 0, left(learner, 50),
          left(coalesce(learner_group, ''), 50));
END $$;

-- Grades a finished test of 40 slots (the question drawn into each slot and
-- the answer chosen there, 0 for none) against the key of the lesson's test,
-- records it in the journal under the lesson, dated by the server, with the
-- answer of every slot beside it, and returns the counts: all in the caller's
-- one statement. A slot is right when
-- its answer is chosen and equals the key. `attempt` names this grading: the
-- same attempt asked again returns its result without a second row.
CREATE OR REPLACE FUNCTION korvelta_grade(attempt TEXT, lesson TEXT, learner TEXT, learner_group TEXT,
                                          questions INTEGER[], answers INTEGER[])
RETURNS TABLE (right_count INTEGER, wrong_count INTEGER, percent INTEGER)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = @SCHEMA@, pg_temp AS $$
DECLARE
  slots CONSTANT INTEGER := 40;
  test_folder TEXT;
  question_count INTEGER;
  right_answer SMALLINT;
  hits INTEGER := 0;
  share NUMERIC;
  whole NUMERIC;
  graded INTEGER;
  row_key INTEGER;
  earlier korvelta_grading%ROWTYPE;
BEGIN
  IF attempt IS NULL OR length(attempt) NOT BETWEEN 16 AND 64 THEN
    RAISE EXCEPTION 'Оценка не принята: неверный номер попытки' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO earlier FROM korvelta_grading g WHERE g.attempt = korvelta_grade.attempt;
  IF FOUND THEN
    RETURN QUERY SELECT earlier.right_count, earlier.wrong_count, earlier.percent;
    RETURN;
  END IF;
  -- An unnamed grading would be a way to read the key without a trace.
  IF coalesce(learner, '') = '' THEN
    RAISE EXCEPTION 'Тест оценивается только для ученика, назвавшего себя: введите ФИО на начальном экране'
      USING ERRCODE = '22023';
  END IF;
  IF questions IS NULL OR answers IS NULL OR array_ndims(questions) <> 1 OR array_ndims(answers) <> 1
     OR cardinality(questions) <> slots OR cardinality(answers) <> slots
     OR array_lower(questions, 1) <> 1 OR array_lower(answers, 1) <> 1 THEN
    RAISE EXCEPTION 'Оценка не принята: в тесте % вопросов, переданы % и % значений', slots,
      coalesce(cardinality(questions), 0), coalesce(cardinality(answers), 0) USING ERRCODE = '22023';
  END IF;
  test_folder := korvelta_lesson_test(lesson);
  SELECT count(*) INTO question_count FROM korvelta_test_key k WHERE k.folder = test_folder;
  FOR slot IN 1..slots LOOP
    IF questions[slot] IS NULL OR questions[slot] < 1 OR questions[slot] > question_count THEN
      RAISE EXCEPTION 'Оценка не принята: вопроса % нет в тесте (вопросов в нём %)', questions[slot], question_count
        USING ERRCODE = '22023';
    END IF;
    IF answers[slot] IS NULL OR answers[slot] < 0 OR answers[slot] > 5 THEN
      RAISE EXCEPTION 'Оценка не принята: ответ % не из A–E', answers[slot] USING ERRCODE = '22023';
    END IF;
    SELECT k.answer INTO right_answer FROM korvelta_test_key k
      WHERE k.folder = test_folder AND k.question = questions[slot];
    IF answers[slot] <> 0 AND answers[slot] = right_answer THEN
      hits := hits + 1;
    END IF;
  END LOOP;
  -- The percent rounded to the nearest integer, halves to the even neighbour.
  share := hits * 100.0 / slots;
  whole := floor(share);
  IF share - whole > 0.5 OR (share - whole = 0.5 AND mod(whole, 2) = 1) THEN
    whole := whole + 1;
  END IF;
  graded := whole::INTEGER;
  INSERT INTO jurnal (urok, data, ocenka, fio, gruppa)
  VALUES (left(lesson, 250), to_char(current_date, 'YYYY-MM-DD'), graded, left(learner, 50),
          left(coalesce(learner_group, ''), 50))
  RETURNING "код" INTO row_key;
  INSERT INTO otvety (kod, slot, vopros, otvet, verno)
  SELECT row_key, s, questions[s], answers[s], CASE WHEN answers[s] <> 0 AND answers[s] = k.answer THEN 1 ELSE 0 END
  FROM generate_series(1, slots) AS s
  JOIN korvelta_test_key k ON k.folder = test_folder AND k.question = questions[s];
  INSERT INTO korvelta_grading (attempt, journal_key, right_count, wrong_count, percent)
  VALUES (attempt, row_key, hits, slots - hits, graded);
  RETURN QUERY SELECT hits, slots - hits, graded;
END $$;
