/* 片語: a few phrases the pick of phrases lists */
INSERT INTO SYSPHRASE (PS001,PS002,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('01','開立錯誤','DEMO','ADMIN','{TODAY}',1),
       ('02','買受人資料錯誤','DEMO','ADMIN','{TODAY}',1),
       ('03','貨款已結清','DEMO','ADMIN','{TODAY}',1)
GO
