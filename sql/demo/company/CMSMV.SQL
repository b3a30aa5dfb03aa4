/* 員工: two salesmen of the sales department */
INSERT INTO CMSMV (MV001,MV002,MV004,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('E001','王大明','D01','DEMO','ADMIN','{TODAY}',1),
       ('E002','李小華','D01','DEMO','ADMIN','{TODAY}',1)
GO
