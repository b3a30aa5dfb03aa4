/* 紅利異動資料 */
CREATE TABLE [dbo].[POSLD] (
	[LD001] [varchar](10) NULL,
	[LD002] [varchar](20) NULL,
	[LD003] [varchar](4) NOT NULL,
	[LD004] [varchar](8) NOT NULL,
	[LD005] [int] NULL,
	[LD006] [int] NULL,
	[LD007] [varchar](60) NULL,
	[LD008] [varchar](10) NULL,
	[LD009] [varchar](8) NULL,
	[LD010] [varchar](1) NULL,
	[LD011] [int] NULL,
	[LD012] [int] NULL,
	[LD013] [varchar](10) NULL,
	[LD014] [varchar](10) NOT NULL,
	[LD015] [int] NULL,
	[LD016] [int] DEFAULT (0) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSLD] PRIMARY KEY CLUSTERED ([LD014], [LD004], [LD003]) ON [PRIMARY]
) ON [PRIMARY]
GO
