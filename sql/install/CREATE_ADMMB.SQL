/* 程式代號 */
CREATE TABLE [dbo].[ADMMB] (
	[MB001] [char](20) NOT NULL,
	[MB002] [char](40) NULL,
	[MB003] [char](1) NULL,
	[MB004] [char](3) NULL,
	[MB005] [varchar](255) NULL,
	[MB006] [char](1) NULL,
	[MB007] [char](1) NULL,
	[MB008] [char](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMMB] PRIMARY KEY CLUSTERED ([MB001]) ON [PRIMARY]
) ON [PRIMARY]
GO
