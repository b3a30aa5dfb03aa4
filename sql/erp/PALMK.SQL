CREATE TABLE [dbo].[PALMK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MK001] [varchar](4) NOT NULL,
	[MK003] [varchar](4) NULL,
	[MK004] [varchar](4) NULL,
	[MK012] [varchar](4) NULL,
	[MK027] [char](1) NULL,
	[MK029] [char](1) NULL,
	CONSTRAINT [PK_PALMK] PRIMARY KEY CLUSTERED ([MK001]) ON [PRIMARY]
) ON [PRIMARY]
GO
