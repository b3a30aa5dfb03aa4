CREATE TABLE [dbo].[NOTTD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TD001] [varchar](20) NOT NULL,
	[TD002] [char](4) NOT NULL,
	[TD003] [char](8) NULL,
	[TD004] [char](1) NULL,
	[TD005] [numeric](20, 6) NULL,
	[TD006] [varchar](20) NULL,
	[TD007] [varchar](20) NULL,
	[TD008] [char](1) NULL,
	CONSTRAINT [PK_NOTTD] PRIMARY KEY CLUSTERED ([TD001], [TD002]) ON [PRIMARY]
) ON [PRIMARY]
GO
