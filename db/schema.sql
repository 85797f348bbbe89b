-- The database that stands in for the register's Oracle database in tests and
-- the demo. Run by db/setup.sh as the cluster's superuser inside a new
-- template database, with the psql variable "login" naming the login role.
\set ON_ERROR_STOP on

-- Oracle's dual, nvl and friends live in schema "oracle".
CREATE EXTENSION IF NOT EXISTS orafce;

-- Oracle converts a text column compared with a number into a number. One
-- department statement relies on it ("del_ymd <= 20240101"); an empty text is
-- Oracle's NULL, any other text that is not a number fails as it would there.
CREATE FUNCTION public.rfid_text_le_numeric(lhs text, rhs numeric) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN lhs IS NULL OR lhs = '' THEN NULL ELSE lhs::numeric <= rhs END
$$;
CREATE OPERATOR public.<= (LEFTARG = text, RIGHTARG = numeric, FUNCTION = public.rfid_text_le_numeric);

-- What the two stored procedures received, one row per call that went through.
CREATE TABLE public.rfid_sp_calls (
    id        bigserial PRIMARY KEY,
    called_at timestamptz NOT NULL DEFAULT clock_timestamp(),
    owner     text NOT NULL,
    proc_name text NOT NULL,
    pdaid     text,
    tagid     text,
    ipaddr    text,
    psno      text,
    tform     text,
    twhy      text,
    tuser     text
);

-- A row here makes the named procedure (or every one, with '*') fail with the
-- row's message, so tests can see how the programs take a rejected call.
-- after_calls lets that many calls of the procedure through first, so a test
-- can have the second tag of a run rejected.
CREATE TABLE public.rfid_sp_fail (
    proc_name   text PRIMARY KEY,
    message     text NOT NULL DEFAULT 'procedure failure requested by test',
    after_calls integer NOT NULL DEFAULT 0
);

CREATE FUNCTION public.rfid_sp_check_fail(p_proc text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_message text;
BEGIN
    SELECT f.message INTO v_message FROM public.rfid_sp_fail f
     WHERE f.proc_name IN (upper(p_proc), '*')
       AND f.after_calls <= (SELECT count(*) FROM public.rfid_sp_calls c
                              WHERE f.proc_name = '*' OR c.proc_name = f.proc_name)
     ORDER BY f.proc_name = '*' LIMIT 1;
    IF FOUND THEN
        RAISE EXCEPTION '%', v_message;
    END IF;
END
$$;

-- Tag IDs reach the database with the tag header in front; the register keeps
-- them without it.
CREATE FUNCTION public.rfid_strip_tag_header(p_tagid text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_tagid LIKE '05410D%' THEN substr(p_tagid, 7) ELSE p_tagid END
$$;

GRANT SELECT, INSERT, UPDATE, DELETE ON public.rfid_sp_calls, public.rfid_sp_fail TO :"login";
GRANT USAGE ON SEQUENCE public.rfid_sp_calls_id_seq TO :"login";
