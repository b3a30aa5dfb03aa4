/* 地區 (kind 3, for the stores) */
INSERT INTO CMSMR (MR001,MR002,MR003,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('3','N1','北區','DEMO','ADMIN','{TODAY}',1),
       ('3','S1','南區','DEMO','ADMIN','{TODAY}',1)
