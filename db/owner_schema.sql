-- One schema owner's tables, sequence and procedures. Run by db/setup.sh once
-- per owner with the psql variables "owner" (schema name) and "login".
\set ON_ERROR_STOP on

CREATE SCHEMA :"owner" AUTHORIZATION :"login";
-- Everything below belongs to the login role, as the owner's objects belong
-- to the account the programs log in with.
SET ROLE :"login";
SET search_path = :"owner", oracle, public;

-- Common codes; code_id 'SLF001' holds the organisation code and name.
CREATE TABLE slfanrfidcommon (
    code_id  varchar(10) NOT NULL,
    code     varchar(20),
    code_ctn varchar(200)
);

-- Departments; del_ymd (YYYYMMDD) is set once a department is struck off.
CREATE TABLE slfanrfiddept (
    dept_code varchar(10) PRIMARY KEY,
    dept_nm   varchar(100) NOT NULL,
    del_ymd   varchar(8)
);

-- Classification numbers and their article names.
CREATE TABLE slfanrfiditem (
    atcl_cat_no varchar(20) PRIMARY KEY,
    atcl_cat_nm varchar(200)
);

-- Specifications (sizes) of a classification.
CREATE TABLE slfanrfidspec (
    atcl_cat_no varchar(20) NOT NULL,
    atcl_siz_no varchar(20) NOT NULL,
    atcl_siz_nm varchar(200),
    PRIMARY KEY (atcl_cat_no, atcl_siz_no)
);

-- The register of goods. A purchase serial can appear more than once.
-- Dates are texts: purc_ymd and chg_ymd begin with YYYYMMDD, update_date is
-- YYYYMMDDhhmmss. tag_proc is non-empty once a tag was issued; chg_code '03'
-- marks an item waiting for disposal, '04' a disposed one.
CREATE TABLE slfanrfidmaster (
    purc_sno    varchar(20) NOT NULL,
    atcl_cat_no varchar(20),
    atcl_siz_no varchar(20),
    dept_code   varchar(10),
    purc_ymd    varchar(14),
    chg_amt     numeric(15),
    tag_proc    varchar(1),
    tag_id      varchar(30),
    depo_plc    varchar(200),
    chg_ymd     varchar(14),
    update_date varchar(14),
    chg_code    varchar(2)
);
CREATE INDEX slfanrfidmaster_purc_sno ON slfanrfidmaster (purc_sno);
CREATE INDEX slfanrfidmaster_tag_id ON slfanrfidmaster (tag_id);
CREATE INDEX slfanrfidmaster_purc_ymd ON slfanrfidmaster (purc_ymd);

-- Operators allowed to log in to the launcher.
CREATE TABLE slfanrfidauth (
    usr_sid varchar(20) PRIMARY KEY,
    usr_nm  varchar(50)
);

-- Serials of new tags; values below 100 would read as test serials.
CREATE SEQUENCE seq_slfrfid_serialno START WITH 1000 MINVALUE 1000 NO CYCLE;

-- An issued tag: the register row of the purchase serial takes the tag ID
-- (without its header) and the issued mark.
CREATE PROCEDURE sp_slarfidb_tag_print(pdaid varchar, tagid varchar, ipaddr varchar, psno varchar,
                                       tform varchar, tuser varchar)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
BEGIN
    PERFORM public.rfid_sp_check_fail('SP_SLARFIDB_TAG_PRINT');
    INSERT INTO public.rfid_sp_calls (owner, proc_name, pdaid, tagid, ipaddr, psno, tform, tuser)
    VALUES (upper(current_schema()), 'SP_SLARFIDB_TAG_PRINT', sp_slarfidb_tag_print.pdaid,
            sp_slarfidb_tag_print.tagid, sp_slarfidb_tag_print.ipaddr, sp_slarfidb_tag_print.psno,
            sp_slarfidb_tag_print.tform, sp_slarfidb_tag_print.tuser);
    UPDATE slfanrfidmaster
       SET tag_id = public.rfid_strip_tag_header(sp_slarfidb_tag_print.tagid),
           tag_proc = 'Y',
           update_date = to_char(clock_timestamp(), 'YYYYMMDDHH24MISS')
     WHERE purc_sno = sp_slarfidb_tag_print.psno;
END
$$;

-- A withdrawn tag: the register row that carries it loses the tag ID and the
-- issued mark.
CREATE PROCEDURE sp_slarfidb_tag_remove(pdaid varchar, tagid varchar, ipaddr varchar, twhy varchar,
                                        tuser varchar)
LANGUAGE plpgsql
SET search_path FROM CURRENT
AS $$
BEGIN
    PERFORM public.rfid_sp_check_fail('SP_SLARFIDB_TAG_REMOVE');
    INSERT INTO public.rfid_sp_calls (owner, proc_name, pdaid, tagid, ipaddr, twhy, tuser)
    VALUES (upper(current_schema()), 'SP_SLARFIDB_TAG_REMOVE', sp_slarfidb_tag_remove.pdaid,
            sp_slarfidb_tag_remove.tagid, sp_slarfidb_tag_remove.ipaddr, sp_slarfidb_tag_remove.twhy,
            sp_slarfidb_tag_remove.tuser);
    UPDATE slfanrfidmaster
       SET tag_id = NULL,
           tag_proc = NULL,
           update_date = to_char(clock_timestamp(), 'YYYYMMDDHH24MISS')
     WHERE tag_id = public.rfid_strip_tag_header(sp_slarfidb_tag_remove.tagid);
END
$$;

RESET search_path;
RESET ROLE;
